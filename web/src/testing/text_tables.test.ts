// Every language pair in the page's source, wherever it stands, checked for
// the order a swapped or half-translated entry would break and for its place
// in its folder's text table. A pair is an array literal of two texts, one of
// them Chinese; a sentence that takes a value is such a pair of templates.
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

const found = Object.entries(SOURCES).map(([path, source]) => texts_in(path.slice("../".length), source));
const pairs = found.flatMap((each) => each.pairs);
const misshapen = found.flatMap((each) => each.misshapen);

/** Whether a file is its folder's text table: `<folder>/<folder>_texts.ts`. */
function is_text_table(file: string): boolean {
  const folder = file.split("/").at(-2);
  return file.endsWith(`${folder}/${folder}_texts.ts`);
}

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
});
