// Every language pair in the page's source, wherever it stands, checked for
// the order a swapped or half-translated entry would break and for its place
// in its folder's text table. A pair is an array literal of two texts, one of
// them Chinese; a sentence that takes a value is such a pair of templates.
// Beyond pairs, no Chinese text may stand anywhere else, however it is
// written: only regular expressions and a few named Chinese-only constants.
import ts from "typescript";
import { describe, expect, it } from "vitest";

const SOURCES = import.meta.glob<string>(["../**/*.ts", "../**/*.tsx", "!../**/*.test.ts", "!../**/*.test.tsx", "!./**"], {
  query: "?raw",
  import: "default",
  eager: true,
});

const CHINESE = /[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]/;

type Place = { file: string; line: number };
type Pair = Place & { zh: string; en: string };
/** Texts of two languages side by side in another shape than a pair. */
type Misshapen = Place & { texts: string[] };
/** A Chinese text outside the tables. */
type Stray = Place & { text: string };

/** A literal's text, with "{}" for each value a template takes; null for anything else. */
function literal_text(node: ts.Node): string | null {
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return node.text;
  if (ts.isTemplateExpression(node)) return node.head.text + node.templateSpans.map((span) => `{}${span.literal.text}`).join("");
  return null;
}

/** The texts of the nodes, or null unless every one is a text. */
function texts_of(nodes: readonly ts.Node[]): string[] | null {
  const texts = nodes.map(literal_text);
  return texts.every((each) => each !== null) ? texts : null;
}

const has_chinese = (texts: readonly string[]): boolean => texts.some((each) => CHINESE.test(each));
const mixes_languages = (texts: readonly string[]): boolean => has_chinese(texts) && !texts.every((each) => CHINESE.test(each));

/** Two texts, one of them Chinese, as an array literal: a pair. */
function pair_texts(node: ts.Node): string[] | null {
  const texts = ts.isArrayLiteralExpression(node) && node.elements.length === 2 ? texts_of(node.elements) : null;
  return texts && has_chinese(texts) ? texts : null;
}

/** `en ? … : …`, `prefs.en ? … : …`: a choice by the page's language. */
function is_language_choice(node: ts.ConditionalExpression): boolean {
  const { condition } = node;
  return (ts.isIdentifier(condition) && condition.text === "en") || (ts.isPropertyAccessExpression(condition) && condition.name.text === "en");
}

/** The texts of a choice by language, of a longer tuple of both languages, or of an object keyed by the Chinese. */
function misshapen_texts(node: ts.Node): string[] | null {
  if (ts.isConditionalExpression(node) && is_language_choice(node)) {
    const texts = texts_of([node.whenFalse, node.whenTrue]);
    return texts && has_chinese(texts) ? texts : null;
  }
  if (ts.isArrayLiteralExpression(node) && node.elements.length > 2) {
    const texts = node.elements.map(literal_text).filter((each) => each !== null);
    return mixes_languages(texts) ? texts : null;
  }
  if (ts.isPropertyAssignment(node) && (ts.isIdentifier(node.name) || ts.isStringLiteral(node.name))) {
    const texts = [node.name.text, literal_text(node.initializer) ?? ""];
    return CHINESE.test(texts[0]) && !CHINESE.test(texts[1]) ? texts : null;
  }
  return null;
}

function texts_in(file: string, source: string): { pairs: Pair[]; misshapen: Misshapen[] } {
  const tree = ts.createSourceFile(file, source, ts.ScriptTarget.Latest, true, file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const pairs: Pair[] = [];
  const misshapen: Misshapen[] = [];
  const place = (node: ts.Node): Place => ({ file, line: tree.getLineAndCharacterOfPosition(node.getStart()).line + 1 });
  const visit = (node: ts.Node): void => {
    const pair = pair_texts(node);
    if (pair) pairs.push({ ...place(node), zh: pair[0], en: pair[1] });
    const texts = misshapen_texts(node);
    if (texts) misshapen.push({ ...place(node), texts });
    ts.forEachChild(node, visit);
  };
  visit(tree);
  return { pairs, misshapen };
}

const HAN = /\p{Script=Han}/u;

/** Texts that stay Chinese in every language, by the file and the constant that holds each. */
const CHINESE_ONLY = new Set([
  "editor/manuscript_editor.ts WORKER_FAILED",
  "editor/manuscript_editor.ts DOCUMENT_CLOSED",
  "analysis/analysis_model.ts UNTITLED_HEADING",
  "analysis/analysis_model.ts OUT_OF_RANGE",
  // The name splitting gives the text before the first chapter.
  "outline/plan_split.ts FRONT_MATTER",
  // The editor's label until the root gives it the one of the page's language.
  "editor/editor_view.ts DEFAULT_LABEL",
]);

/** Whether a file is its folder's text table: `<folder>/<folder>_texts.ts`. */
function is_text_table(file: string): boolean {
  const folder = file.split("/").at(-2);
  return file.endsWith(`${folder}/${folder}_texts.ts`);
}

const is_regexp_call = (node: ts.Node): node is ts.NewExpression | ts.CallExpression =>
  (ts.isNewExpression(node) || ts.isCallExpression(node)) && ts.isIdentifier(node.expression) && node.expression.text === "RegExp";

/** The names of the file's constants that go into a regular expression, also through another such constant. */
function pattern_constants(tree: ts.SourceFile): Set<string> {
  const initializers = new Map<string, ts.Node>();
  const patterns: ts.Node[] = [];
  const collect = (node: ts.Node): void => {
    if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.initializer) initializers.set(node.name.text, node.initializer);
    if (is_regexp_call(node)) patterns.push(...(node.arguments ?? []));
    ts.forEachChild(node, collect);
  };
  collect(tree);
  const names = new Set<string>();
  const follow = (node: ts.Node): void => {
    const initializer = ts.isIdentifier(node) && !names.has(node.text) ? initializers.get(node.text) : undefined;
    if (initializer) {
      names.add((node as ts.Identifier).text);
      follow(initializer);
    }
    ts.forEachChild(node, follow);
  };
  patterns.forEach(follow);
  return names;
}

/** The names of a table's functions that make a pair, such as one that names a thing alike in both languages. */
function pair_makers(tree: ts.SourceFile): Set<string> {
  const names = new Set<string>();
  const collect = (node: ts.Node): void => {
    const maker = ts.isFunctionDeclaration(node)
      ? { name: node.name, made: node }
      : ts.isVariableDeclaration(node) && node.initializer && ts.isArrowFunction(node.initializer)
        ? { name: node.name, made: node.initializer }
        : null;
    if (maker?.made.type?.getText() === "TextPair" && maker.name && ts.isIdentifier(maker.name)) names.add(maker.name.text);
    ts.forEachChild(node, collect);
  };
  collect(tree);
  return names;
}

/** The literal, template or name that carries a text as a whole: a template's pieces stand for the template. */
function whole(node: ts.Node): ts.Node {
  if (ts.isTemplateHead(node)) return node.parent;
  if (ts.isTemplateMiddle(node) || ts.isTemplateTail(node)) return node.parent.parent;
  return node;
}

/** The texts with Chinese in them that stand neither in a pair of the folder's table, nor in a regular expression, nor in a named constant. */
function stray_chinese(file: string, source: string): Stray[] {
  const tree = ts.createSourceFile(file, source, ts.ScriptTarget.Latest, true, file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const patterns = pattern_constants(tree);
  const pairMakers = is_text_table(file) ? pair_makers(tree) : null;
  const allowed = (node: ts.Node): boolean => {
    const { parent } = whole(node);
    if (pairMakers && ts.isArrayLiteralExpression(parent) && parent.elements.length === 2) return true;
    if (pairMakers && ts.isCallExpression(parent) && ts.isIdentifier(parent.expression) && pairMakers.has(parent.expression.text)) return true;
    for (let at: ts.Node = node; at.parent; at = at.parent) {
      if (is_regexp_call(at.parent) && at !== at.parent.expression) return true;
      if (ts.isVariableDeclaration(at.parent) && at === at.parent.initializer && ts.isIdentifier(at.parent.name)) {
        const name = at.parent.name.text;
        return patterns.has(name) || CHINESE_ONLY.has(`${file} ${name}`);
      }
    }
    return false;
  };
  const stray: Stray[] = [];
  const visit = (node: ts.Node): void => {
    const carries = ts.isStringLiteralLike(node) || ts.isTemplateLiteralToken(node) || ts.isTemplateHead(node) || ts.isJsxText(node) || ts.isIdentifier(node);
    const text = carries ? (ts.isIdentifier(node) ? node.text : (node as ts.LiteralLikeNode).text) : "";
    if (HAN.test(text) && !allowed(node)) stray.push({ file, line: tree.getLineAndCharacterOfPosition(node.getStart()).line + 1, text });
    ts.forEachChild(node, visit);
  };
  visit(tree);
  return stray;
}

const found = Object.entries(SOURCES).map(([path, source]) => texts_in(path.slice("../".length), source));
const pairs = found.flatMap((each) => each.pairs);
const misshapen = found.flatMap((each) => each.misshapen);

describe("text tables", () => {
  it("are read from every folder, sentences that take a value included", () => {
    const files = new Set(pairs.map(({ file }) => file));
    expect([...files]).toEqual(expect.arrayContaining(["client/client_texts.ts", "search/search_texts.ts", "settings/settings_texts.ts"]));
    expect(pairs).toContainEqual(expect.objectContaining({ zh: "共 {} 处", en: "{} matches" }));
  });

  it("keep Chinese first and English second", () => {
    const wrong = pairs.filter(({ zh, en }) => en === "" || CHINESE.test(en) || !CHINESE.test(zh));
    expect(wrong).toEqual([]);
  });

  it("hold every text of two languages, always as a pair", () => {
    expect(pairs.filter(({ file }) => !is_text_table(file))).toEqual([]);
    expect(misshapen).toEqual([]);
  });

  it("hold every Chinese text of the page but regular expressions and the named Chinese-only constants", () => {
    expect(Object.entries(SOURCES).flatMap(([path, source]) => stray_chinese(path.slice("../".length), source))).toEqual([]);
  });
});

describe("a Chinese text outside the tables", () => {
  it.each([
    ["an object of both languages", "frame/Sidebar.tsx", 'export const EXTRA = { zh: "全书查找", en: "Library Search" };'],
    ["a choice by another name for the language", "frame/Sidebar.tsx", 'const label = (english: boolean) => (english ? "Library Search" : "全书查找");'],
    ["a Chinese text alone", "frame/Sidebar.tsx", 'export const SEARCH = "全书查找";'],
    ["a template that takes a value", "frame/Sidebar.tsx", "export const count = (n: number) => `共 ${n} 处`;"],
    ["the text of an element", "frame/Sidebar.tsx", "export const Label = () => <span>全书查找</span>;"],
    ["an attribute", "frame/Sidebar.tsx", 'export const Label = () => <span title="全书查找" />;'],
    ["a name", "frame/Sidebar.tsx", "export const TEXTS = { 全书查找: 1 };"],
    ["written with escapes", "frame/Sidebar.tsx", 'export const SEARCH = "\\u5168\\u4e66";'],
    ["a pair outside a table", "frame/Sidebar.tsx", 'export const SEARCH = ["全书查找", "Library Search"];'],
    ["a table's text that is not a pair", "frame/frame_texts.ts", 'export const FRAME_TEXTS = { search: { zh: "全书查找", en: "Library Search" } };'],
    ["a call outside a table", "frame/Sidebar.tsx", 'const own = (name: string): TextPair => [name, name];\nexport const CHINESE = own("中文");'],
    ["a constant not named as Chinese-only", "editor/manuscript_editor.ts", 'export const WORKER_GONE = "统计已停止";'],
    ["a named constant in another file", "frame/Sidebar.tsx", 'export const WORKER_FAILED = "无法更新统计与大纲";'],
  ])("is found in %s", (_, file, source) => {
    expect(stray_chinese(file, source)).not.toEqual([]);
  });

  it.each([
    ["a pair of the folder's table", "frame/frame_texts.ts", 'export const FRAME_TEXTS = { search: ["全书查找", "Library Search"], count: (n: number) => [`共 ${n} 处`, `${n} matches`] };'],
    ["a name alike in both languages", "frame/frame_texts.ts", 'const own = (name: string): TextPair => [name, name];\nexport const FRAME_TEXTS = { chinese: own("中文") };'],
    ["a regular expression", "tidy/quote_marks.ts", "const CHAPTER = /^第[一二三]章/u;"],
    ["the parts of a built regular expression", "analysis/chapter_patterns.ts", 'const WORDS = "章节回";\nconst NUMBER = `[一二${"三"}]`;\nconst LINE = new RegExp(`^第${NUMBER}[${WORDS}]`, "u");'],
    ["a named Chinese-only constant", "editor/manuscript_editor.ts", 'export const WORKER_FAILED = "无法更新统计与大纲，请保存后重新打开。";'],
    ["a comment", "frame/Sidebar.tsx", "// 全书查找\nexport const x = 1;"],
  ])("is not found in %s", (_, file, source) => {
    expect(stray_chinese(file, source)).toEqual([]);
  });
});
