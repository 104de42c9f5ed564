// The preview's two stored choices, read defensively: anything unexpected
// opens with the defaults.
import { type KeyStore, page_storage, read_pref, write_pref } from "../client/storage";
import { ZOOM_MAX, ZOOM_MIN } from "./sheet_math";
import type { Display, ZoomSetting } from "./word_records";

export function read_word_zoom(store: KeyStore | null = page_storage()): ZoomSetting {
  const stored = read_pref("wordZoom", "width", store);
  if (stored === "page" || stored === "width") return stored;
  if (typeof stored === "number" && stored >= ZOOM_MIN && stored <= ZOOM_MAX) return stored;
  return "width";
}

export function read_word_display(store: KeyStore | null = page_storage()): Display {
  return read_pref("wordDisplay", "paged", store) === "continuous" ? "continuous" : "paged";
}

export const write_word_zoom = (zoom: ZoomSetting, store: KeyStore | null = page_storage()): void => write_pref("wordZoom", zoom, store);

export const write_word_display = (display: Display, store: KeyStore | null = page_storage()): void =>
  write_pref("wordDisplay", display, store);
