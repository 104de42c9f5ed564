import ts from "typescript";
import { describe, expect, it } from "vitest";
import { FEATURE_USES, FLOORS, STYLES_ONLY, folder_of, import_fault } from "./layers";

// Every source file of web/src as text, keyed "./folder/file.ts"; and every file name under look/.
const SOURCES = import.meta.glob<string>(["./**/*.ts", "./**/*.tsx"], { query: "?raw", import: "default", eager: true });
const STYLE_FILES = Object.keys(import.meta.glob("./look/**"));

const WORKER_URL = /new URL\(\s*["']([^"']+)["']\s*,\s*import\.meta\.url/g;

/** What a file names as imports: static and dynamic imports, re-exports and module workers' URLs. */
function specifiers(text: string): string[] {
  const { importedFiles } = ts.preProcessFile(text, true, true);
  return [...importedFiles.map((file) => file.fileName), ...[...text.matchAll(WORKER_URL)].map((match) => match[1])];
}

/** A relative specifier resolved against the importing file, both relative to web/src. */
function resolve_from(file: string, specifier: string): string {
  const parts = file.split("/").slice(0, -1);
  for (const part of specifier.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.join("/");
}

describe("import_fault", () => {
  it.each([
    ["a file of its own folder", "search/SearchPane.tsx", "search/search_model", null],
    ["a lower floor", "search/SearchPane.tsx", "ui/Icon", null],
    ["a declared feature", "chapters/ChapterManager.tsx", "manuscripts/ScopePicker", null],
    ["a nested file of its own feature", "mindmap/export/export_map.ts", "mindmap/layout", null],
    ["a floor above", "library/library_controller.ts", "tree/tree_rows", "tree is a floor above library"],
    ["the workbench from a feature", "search/SearchPane.tsx", "workbench/root_model", "workbench is a floor above search"],
    ["an undeclared feature", "tree/LibraryTree.tsx", "search/search_model", "tree does not declare a use of search"],
    ["a declared use taken backwards", "manuscripts/ManuscriptList.tsx", "search/search_model", "manuscripts does not declare a use of search"],
    ["testing from a product file", "wordview/preview_model.ts", "testing/fake_commands", "only tests import testing"],
    ["testing from a test", "wordview/preview_model.test.ts", "testing/fake_commands", null],
    ["a feature from a fixture", "testing/root_fixture.ts", "workbench/root_model", null],
    ["a test of a feature that reaches up", "search/search_jump.test.ts", "workbench/root_model", "workbench is a floor above search"],
    ["a style sheet from the entry", "main.tsx", "look/palette.css", null],
    ["a script placed among the style sheets", "main.tsx", "look/palette", "look holds only style sheets"],
    ["a folder no floor names", "sketches/idea.ts", "client/items", "folder sketches is on no floor"],
  ])("%s", (_, from, to, fault) => {
    expect(import_fault(from, to)).toBe(fault);
  });
});

describe("the feature uses", () => {
  it("name features only and run in no circle", () => {
    const features = FLOORS.find((floor) => floor.includes("search")) ?? [];
    const done = new Set<string>();
    const visit = (feature: string, path: string[]): void => {
      expect(features, feature).toContain(feature);
      expect(path, `a circle through ${feature}`).not.toContain(feature);
      if (done.has(feature)) return;
      for (const used of FEATURE_USES[feature] ?? []) visit(used, [...path, feature]);
      done.add(feature);
    };
    for (const feature of Object.keys(FEATURE_USES)) visit(feature, []);
  });
});

/** Every import between two files of web/src, both relative to web/src. */
const IMPORTS = Object.entries(SOURCES).flatMap(([key, text]) => {
  const file = key.slice(2);
  return specifiers(text)
    .filter((specifier) => specifier.startsWith("."))
    .map((specifier) => ({ file, specifier, target: resolve_from(file, specifier) }));
});

describe("the page's imports", () => {
  it("keep to the floors, the declared feature uses and the test-only fixtures", () => {
    const faults: string[] = [];
    for (const { file, specifier, target } of IMPORTS) {
      const fault = import_fault(file, target);
      if (fault) faults.push(`${file} imports "${specifier}": ${fault}`);
    }
    expect(Object.keys(SOURCES).length).toBeGreaterThan(100);
    expect(faults).toEqual([]);
  });

  it("take every declared feature use", () => {
    const taken = new Set(IMPORTS.map(({ file, target }) => `${folder_of(file)} -> ${folder_of(target)}`));
    const declared = Object.entries(FEATURE_USES).flatMap(([feature, uses]) => uses.map((used) => `${feature} -> ${used}`));
    expect(declared.filter((use) => !taken.has(use))).toEqual([]);
  });

  it(`find only style sheets in ${STYLES_ONLY}`, () => {
    expect(STYLE_FILES.length).toBeGreaterThan(0);
    expect(STYLE_FILES.filter((file) => !file.endsWith(".css"))).toEqual([]);
  });
});
