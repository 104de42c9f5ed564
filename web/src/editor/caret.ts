/** The caret to restore from its stored text: 0 unless a safe integer, clamped, never inside a surrogate pair. */
export function restore_caret(stored: string | null, text: string): number {
  const number = Number(stored ?? 0);
  let caret = Number.isSafeInteger(number) ? Math.min(Math.max(number, 0), text.length) : 0;
  const unit = text.charCodeAt(caret);
  if (unit >= 0xdc00 && unit <= 0xdfff) caret--;
  return caret;
}
