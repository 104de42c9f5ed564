// When the editor saves by itself: 750 ms after the last change, and no later
// than 2,500 ms after the first unsaved one while changes keep coming.

export const AUTOSAVE_QUIET_MS = 750;
export const AUTOSAVE_CAP_MS = 2500;

export interface AutosaveState {
  dead: boolean;
  unsaved: boolean;
  saveFailed: boolean;
  dirtyAt: number;
}

/** The delay of the next autosave, or null when none is due. */
export function plan_autosave(state: AutosaveState, now: number): number | null {
  if (state.dead || !state.unsaved || state.saveFailed) return null;
  return Math.min(AUTOSAVE_QUIET_MS, Math.max(0, AUTOSAVE_CAP_MS - (now - state.dirtyAt)));
}
