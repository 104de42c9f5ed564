// The page's layers, bottom to top, and the rule an import between two files
// of web/src keeps: it stays in its folder, looks down a floor, or goes
// sideways between features only where a use below declares it. The page
// test `layers.test.ts` reads every import, holds them to this rule and
// checks that every declared use is taken.

/** The floors, bottom first; a folder imports only its own files and the folders of lower floors. */
export const FLOORS: readonly (readonly string[])[] = [
  ["shell"],
  ["client"],
  ["ui"],
  ["analysis"],
  ["editor"],
  ["library"],
  [
    "tree", "manuscripts", "search", "materials", "cleanup", "tidy", "typesetting", "formatting", "outline",
    "outlinepage", "mindmap", "wordview", "chapters", "settings", "caption", "dialogs", "columns",
  ],
  ["workbench"],
  ["frame"],
];

/** The features that build on other features; every arrow points to one the user does not reach back to. */
export const FEATURE_USES: Readonly<Record<string, readonly string[]>> = {
  manuscripts: ["tree"],
  chapters: ["manuscripts", "outline"],
  cleanup: ["tidy"],
  typesetting: ["formatting"],
  wordview: ["formatting"],
  mindmap: ["outline"],
  outlinepage: ["outline", "mindmap", "materials"],
};

/** Fixtures and fakes: only tests and other fixtures import them. */
export const TEST_ONLY = "testing";

/** Style sheets only, imported by the page's entry. */
export const STYLES_ONLY = "look";

/** A file directly in web/src (the page's entry) stands above every floor. */
const ENTRY = "";

export const is_test_file = (path: string): boolean => /\.test\.tsx?$/.test(path);

/** The folder under web/src that a path (relative to web/src, with "/") lies in; "" for a file directly there. */
export function folder_of(path: string): string {
  const slash = path.indexOf("/");
  return slash < 0 ? ENTRY : path.slice(0, slash);
}

function floor_of(folder: string): number {
  if (folder === ENTRY) return FLOORS.length;
  return FLOORS.findIndex((floor) => floor.includes(folder));
}

/**
 * Why the file `from` may not import `to` (both relative to web/src), or
 * null when it may. A folder the table does not name is a fault of its own,
 * so a new folder cannot slip past the rule.
 */
export function import_fault(from: string, to: string): string | null {
  const source = folder_of(from);
  const target = folder_of(to);
  if (target === TEST_ONLY) return is_test_file(from) || source === TEST_ONLY ? null : "only tests import testing";
  if (source === TEST_ONLY || source === target) return null;
  if (target === STYLES_ONLY) return to.endsWith(".css") ? null : "look holds only style sheets";
  const source_floor = floor_of(source);
  const target_floor = floor_of(target);
  if (source_floor < 0) return `folder ${source} is on no floor`;
  if (target_floor < 0) return `folder ${target} is on no floor`;
  if (target_floor < source_floor) return null;
  if (target_floor > source_floor) return `${target} is a floor above ${source}`;
  if (FEATURE_USES[source]?.includes(target)) return null;
  return `${source} does not declare a use of ${target}`;
}
