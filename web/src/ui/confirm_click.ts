// Which clicks may confirm a step that cannot be undone. The second click of a
// double click lands where the first one was, before the writer has seen what
// the first one opened: it is never taken as meant.

/** Whether a click, by its `detail` (the count of quick clicks it ends; 0 for Enter or Space), may confirm. */
export const click_may_confirm = (detail: number): boolean => detail < 2;
