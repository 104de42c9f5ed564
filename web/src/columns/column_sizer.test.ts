import { describe, expect, it } from "vitest";
import { MemoryStore } from "../testing/memory_store";
import { type Column, ColumnSizer, column_limits } from "./column_sizer";

/** A frame laid out by arithmetic: the column has the look's default width until given one. */
class FakeLayout {
  explicit: number | null = null;
  constructor(
    public frame: number,
    public other: number,
    public natural = 230,
  ) {}
  frame_width = () => this.frame;
  column_width = () => this.explicit ?? this.natural;
  other_width = () => this.other;
  set_width = (width: number | null) => {
    this.explicit = width;
  };
}

function fitted(column: Column, layout: FakeLayout, stored?: string) {
  const store = new MemoryStore(stored === undefined ? {} : { [`penwick11.${column}Width`]: stored });
  const sizer = new ColumnSizer(column, layout, store, () => undefined);
  sizer.fit();
  return { sizer, store, stored: () => store.getItem(`penwick11.${column}Width`) };
}

describe("column limits", () => {
  it.each([
    ["middle", 1200, 240, 175, 580],
    ["middle", 900, 240, 175, 390],
    ["sidebar", 650, 265, 150, 150],
    ["sidebar", 1400, 0, 150, 580],
  ] as const)("%s in a %i-pixel frame beside %i pixels: %i to %i", (column, frame, other, min, max) => {
    expect(column_limits(column, frame, other)).toEqual({ min, max });
  });
});

describe("ColumnSizer", () => {
  it("stores a drag only on release, in whole pixels", () => {
    const layout = new FakeLayout(1200, 240);
    const { sizer, stored } = fitted("middle", layout);
    sizer.press(500);
    sizer.move(503.6);
    expect([layout.explicit, stored()]).toEqual([234, null]);
    sizer.move(2000);
    expect(layout.explicit).toBe(580);
    sizer.release();
    expect(stored()).toBe("580");
  });

  it("moves by 8 pixels, 32 with Shift, to the limits with Home and End, and stores at once", () => {
    const layout = new FakeLayout(1200, 240);
    const { sizer, stored } = fitted("middle", layout);
    expect(sizer.key("ArrowRight", false)).toBe(true);
    expect(layout.explicit).toBe(238);
    sizer.key("ArrowLeft", true);
    expect(layout.explicit).toBe(206);
    sizer.key("End", false);
    sizer.key("ArrowRight", false);
    expect([layout.explicit, stored()]).toEqual([580, "580"]);
    sizer.key("Home", false);
    expect(sizer.state).toEqual({ min: 175, max: 580, value: 175 });
    expect([sizer.key("Enter", false), sizer.key("toString", false)]).toEqual([false, false]);
  });

  it("shows a stored width clamped to a narrow window and returns to it when the window widens", () => {
    const layout = new FakeLayout(810, 240);
    const { sizer, stored } = fitted("middle", layout, "500");
    expect(layout.explicit).toBe(300);
    layout.frame = 1400;
    sizer.fit();
    expect([layout.explicit, stored()]).toEqual([500, "500"]);
  });

  it("keeps the column at its minimum when the window leaves no room", () => {
    const layout = new FakeLayout(600, 265);
    fitted("sidebar", layout);
    expect(layout.explicit).toBe(150);
  });

  it.each([
    ['"300"', null],
    ["null", null],
    ["{not json", null],
    ["-40", 175],
    ["1e9", 580],
  ])("takes the stored width %s as %j", (text, explicit) => {
    const layout = new FakeLayout(1200, 240);
    const { stored } = fitted("middle", layout, text);
    expect(layout.explicit).toBe(explicit);
    expect(stored()).toBe(text);
  });

  it("forgets the width on a double-click and leaves a drag alone while it runs", () => {
    const layout = new FakeLayout(1200, 240);
    const { sizer, stored } = fitted("middle", layout, "400");
    sizer.press(0);
    sizer.move(-100);
    sizer.fit();
    expect(layout.explicit).toBe(300);
    sizer.release();
    sizer.reset();
    expect([layout.explicit, stored(), sizer.state.value]).toEqual([null, "null", 230]);
  });
});
