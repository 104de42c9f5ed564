// The failure codes the page recognises: the native side answers them as the
// whole error text or at its start, and the page raises INVALID_DOCUMENT itself.
// FILE_TOO_LARGE is the system's own text for a file past a size bound.

export const ERROR_CODES = {
  ACCESS: "ACCESS",
  CONFLICT: "CONFLICT",
  EMPTY_FOLDER: "EMPTY_FOLDER",
  EXPORT_SOURCE: "EXPORT_SOURCE",
  FILE_TOO_LARGE: "File too large (os error 27)",
  IDEA_CHANGED: "IDEA_CHANGED",
  IMPORT_FORMAT: "IMPORT_FORMAT",
  INVALID_DOCUMENT: "INVALID_DOCUMENT",
  INVALID_MOVE: "INVALID_MOVE",
  INVALID_NAME: "INVALID_NAME",
  MANIFEST_FULL: "MANIFEST_FULL",
  MANIFEST_INVALID: "MANIFEST_INVALID",
  NAME_EXISTS: "NAME_EXISTS",
  OVERLAP: "OVERLAP",
  PDF_ENGINE: "PDF_ENGINE",
  PDF_LOCKED: "PDF_LOCKED",
  PDF_NO_TEXT: "PDF_NO_TEXT",
  PDF_READ: "PDF_READ",
  PREVIEW_CANCELLED: "PREVIEW_CANCELLED",
  READ_ONLY: "READ_ONLY",
  RECOVERY_REQUIRED: "RECOVERY_REQUIRED",
  TRASH_CHANGED: "TRASH_CHANGED",
  TYPE_CONFLICT: "TYPE_CONFLICT",
} as const;

export type ErrorCode = (typeof ERROR_CODES)[keyof typeof ERROR_CODES];

/**
 * Whether a failure text carries `code` anywhere in it: alone, with a detail
 * after it, or inside a longer code (a "TYPE_CONFLICT" carries "CONFLICT").
 */
export function has_code(text: string, code: ErrorCode): boolean {
  return text.includes(code);
}
