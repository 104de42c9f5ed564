// The texts of the settings page, the user guide and the keyboard-shortcut
// list. The keys are written for this desktop: Ctrl for the command key, F11
// for full screen.
import type { TextPair } from "../client/language";

/** A name shown alike in both languages: each language's button names it in its own words. */
const own_name = (name: string): TextPair => [name, name];

export const SETTINGS_TEXTS = {
  settings: ["设置", "Settings"],
  library: ["文稿箱", "Manuscript library"],
  migrate: ["迁移…", "Migrate…"],
  writingView: ["写作视图", "Writing view"],
  typesetting: ["排版设置", "Typesetting"],
  guide: ["使用说明", "User Guide"],
  keys: ["常用快捷键", "Keyboard Shortcuts"],
  appearance: ["外观", "Appearance"],
  day: ["白天", "Day"],
  night: ["深夜", "Night"],
  language: ["界面语言", "Interface language"],
  chinese: own_name("中文"),
  english: own_name("English"),
  textSize: ["界面字号", "Interface text"],
  standard: ["标准", "Standard"],
  large: ["大号", "Large"],
} satisfies Record<string, TextPair>;

export interface ShortcutRow {
  /** The combination as written for other systems; it identifies the row. */
  id: string;
  keys: string;
  label: TextPair;
}

const FULL_SCREEN = "⌃ ⌘ F";

const SHORTCUTS: [string, TextPair][] = [
  ["⌘ N", ["新建文稿", "New manuscript"]],
  ["⇧ ⌘ N", ["新建文件夹", "New folder"]],
  ["⇧ ⌘ O", ["添加外部文件夹", "Mount folder"]],
  ["⌘ S", ["立即保存", "Save now"]],
  ["⌘ F", ["在文稿内查找", "Find in manuscript"]],
  ["⇧ ⌘ F", ["搜索文稿箱", "Search library"]],
  ["⇧ ⌘ J", ["专注模式", "Focus mode"]],
  ["⌘ ,", ["设置", "Settings"]],
  ["⌘ M", ["最小化", "Minimize"]],
  [FULL_SCREEN, ["全屏", "Full screen"]],
];

/** A combination as this desktop names it: the command key becomes Ctrl. */
export function desktop_keys(keys: string): string {
  if (keys === FULL_SCREEN) return "F11";
  if (keys.startsWith("⇧ ⌘ ")) return `Ctrl+Shift+${keys.slice(4)}`;
  if (keys.startsWith("⌘ ")) return `Ctrl+${keys.slice(2)}`;
  return keys;
}

export const SHORTCUT_ROWS: readonly ShortcutRow[] = SHORTCUTS.map(([id, label]) => ({ id, keys: desktop_keys(id), label }));

export interface GuideSection {
  heading: TextPair;
  text: TextPair;
}

export const GUIDE: readonly GuideSection[] = [
  {
    heading: ["从空白页开始", "Start a manuscript"],
    text: [
      "在左栏选中文稿箱或任意文件夹，按 Ctrl+N 即可开始。第一行非空文字会成为列表标题。",
      "Select any folder and press Ctrl+N to begin. The first nonempty line becomes the displayed title.",
    ],
  },
  {
    heading: ["归档与导入", "Organize and import"],
    text: [
      "右键文件夹创建子目录。将稿件拖到文件夹中间可归档，拖到某一行上缘可调序。通过「文件 → 导入」添加副本，通过「添加文件夹」就地修改外部目录中的原稿。",
      "Right-click a folder to create a subfolder. Drop a row on a folder to file it, or on the top edge of another row to reorder it. Import makes a copy. Add Folder edits originals in place.",
    ],
  },
  {
    heading: ["改稿与保存", "Revise and save"],
    text: [
      "在中栏切到「详情」跳转标题或预览拆章。自动保存遇到外部修改时，可先保存副本再对照原稿。首行缩进仅改变显示。",
      "Open Details to jump to headings or preview a split. If another editor changes the document, save a copy before comparing. First-line indent only affects display.",
    ],
  },
];
