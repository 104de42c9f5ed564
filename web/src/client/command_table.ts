// Every native command the page calls, with its named arguments and its answer.
// A name the native side decodes from a fixed list (an export format, a window
// action) stays a string here: the page passes on names it read from a menu id.
import type {
  Change,
  ChangesRecord,
  Chapter,
  DiagramState,
  Edit,
  FolderAction,
  Item,
  MapFormat,
  Materials,
  Metrics,
  OutlineEntry,
  Outcome,
  PageLine,
  Paragraph,
  PreparedPreview,
  SearchResult,
  Styles,
  TrashPage,
  Tree,
  Typesetting,
  WordStyle,
} from "./records";

interface Command<Args, Answer> {
  args: Args;
  answer: Answer;
}

/** The flags the native menu and window theme follow. */
type Appearance = {
  en: boolean;
  dark: boolean;
  focus: boolean;
  doc: boolean;
  folder: boolean;
};

export interface CommandTable {
  // The bytes: the 64-character revision, then the file's bytes.
  read_document: Command<{ at: Item }, Uint8Array>;
  tidy_read: Command<{ at: Item }, Uint8Array>;
  save_document: Command<{ at: Item; revision: string; edits: Edit[] }, string>;
  cache_analysis: Command<{ at: Item; revision: string; value: Metrics }, null>;

  workspace: Command<Record<string, never>, Tree>;
  mutate: Command<{ op: Change }, Outcome>;
  materials: Command<{ root: string }, Materials>;
  trash_preview: Command<{ root: string; key: string; offset: number }, TrashPage>;
  tidy_folder: Command<{ folder: Item; chapters: Chapter[] }, null>;

  // Null when the writer cancels the dialog or there is nothing to import.
  pick_folder: Command<{ action: FolderAction; en: boolean }, Outcome | null>;
  import_files: Command<{ dir: Item; format: string; en: boolean }, Outcome | null>;
  collect_drop: Command<{ dir: Item; en: boolean }, Outcome | null>;
  // False when the writer cancels the save dialog.
  export_text: Command<{ at: Item; format: string; en: boolean; layout?: WordStyle }, boolean>;
  export_diagram: Command<{ name: string; format: MapFormat; content: string; en: boolean }, boolean>;

  find_in_library: Command<{ at: Item; query: string; offset?: number }, SearchResult>;
  book_outline: Command<{ at: Item }, OutlineEntry[]>;
  chapter_outline: Command<{ at: Item; revision: string; from: number; to: number }, Paragraph[]>;

  read_typesetting: Command<{ at: Item; revision: string }, Typesetting>;
  /** `titleLine`, when given, replaces the stored title-line flag (a copy takes its original's). */
  save_typesetting: Command<{ at: Item; revision: string; token: string | null; styles: Styles; titleLine?: boolean }, string | null>;

  load_diagram: Command<{ at: Item; key: string }, DiagramState>;
  save_diagram: Command<{ at: Item; key: string; revision: string | null; changes: ChangesRecord }, string>;

  prepare_word: Command<{ at: Item; revision: string; token: string; style: WordStyle }, PreparedPreview>;
  word_pages: Command<{ token: string; first: number; count: number }, PageLine[][]>;
  release_word: Command<{ token: string }, null>;

  appearance: Command<Appearance, null>;
  titlebar_menu: Command<{ id: string; x: number; y: number }, null>;
  window_action: Command<{ action: string }, null>;
}

export type CommandName = keyof CommandTable;
export type CommandArgs<Name extends CommandName> = CommandTable[Name]["args"];
export type CommandAnswer<Name extends CommandName> = CommandTable[Name]["answer"];
