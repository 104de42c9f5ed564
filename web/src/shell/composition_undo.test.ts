// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { type HistoryStep, field_history, install_field_compositions } from "./composition_undo";

describe("undo and redo in a field", () => {
  install_field_compositions(window);
  const execCommand = vi.fn();
  Object.assign(document, { execCommand });
  beforeEach(() => execCommand.mockClear());

  const field = (kind: "input" | "textarea") => document.body.appendChild(document.createElement(kind));
  const compose = (target: Element, ...events: ("compositionstart" | "compositionend")[]) =>
    events.forEach((type) => target.dispatchEvent(new CompositionEvent(type, { bubbles: true })));

  it.each<{ name: string; events: ("compositionstart" | "compositionend")[]; elsewhere: boolean; step: HistoryStep; taken: boolean }>([
    { name: "with no composition", events: [], elsewhere: false, step: "undo", taken: true },
    { name: "in an open composition", events: ["compositionstart"], elsewhere: false, step: "undo", taken: false },
    { name: "in an open composition", events: ["compositionstart"], elsewhere: false, step: "redo", taken: false },
    { name: "after the composition ended", events: ["compositionstart", "compositionend"], elsewhere: false, step: "redo", taken: true },
    { name: "while another field composes", events: ["compositionstart"], elsewhere: true, step: "undo", taken: true },
  ])("$step $name: the field's own step taken: $taken", ({ events, elsewhere, step, taken }) => {
    const focused = field("textarea");
    compose(elsewhere ? field("input") : focused, ...events);
    focused.focus();
    field_history(document, step);
    expect(execCommand.mock.calls).toEqual(taken ? [[step]] : []);
  });
});
