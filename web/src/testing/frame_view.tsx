// The frame of a started root drawn in jsdom, redrawn on every change of the
// root or the controller as the page's root does, with queries and clicks.
import { act, createRef, useSyncExternalStore } from "react";
import { Frame } from "../frame/Frame";
import { type Rendered, flush_effects, render } from "./render";
import type { RootFixture } from "./root_fixture";

/** Draws the calling component again on every change of the root or the controller, as the page's root does. */
export function use_root_changes(h: RootFixture): void {
  useSyncExternalStore(h.controller.subscribe, () => h.controller.version);
  useSyncExternalStore(h.root.subscribe, () => h.root.version);
}

function Subscribed({ h }: { h: RootFixture }) {
  use_root_changes(h);
  return <Frame root={h.root} host={createRef<HTMLDivElement>()} />;
}

export interface FrameView {
  view: Rendered;
  $: (selector: string) => HTMLElement | null;
  $$: (selector: string) => HTMLElement[];
  /** Clicks and lets what it started settle. */
  click: (element: HTMLElement | null | undefined) => Promise<void>;
}

export async function frame_view(h: RootFixture): Promise<FrameView> {
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  };
  const view = await render(<Subscribed h={h} />);
  return {
    view,
    $: (selector) => view.container.querySelector<HTMLElement>(selector),
    $$: (selector) => [...view.container.querySelectorAll<HTMLElement>(selector)],
    click: async (element) => {
      await act(async () => element?.click());
      await flush_effects();
    },
  };
}
