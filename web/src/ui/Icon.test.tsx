import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { Icon } from "./Icon";

describe("Icon", () => {
  it("draws the dots of 'more' heavier than every other line", () => {
    expect(renderToStaticMarkup(<Icon name="more" />)).toContain('stroke-width="3.2"');
    expect(renderToStaticMarkup(<Icon name="trash" size={14} />)).toMatch(/width="14".*stroke-width="1.55".*aria-hidden="true"/);
  });
});
