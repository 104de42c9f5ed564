import { type ReactNode, act } from "react";
import { type Root, createRoot } from "react-dom/client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  rerender(node: ReactNode): Promise<void>;
  unmount(): Promise<void>;
}

/** Renders into a fresh element of the jsdom document and lets effects run. */
export async function render(node: ReactNode): Promise<Rendered> {
  const container = document.createElement("div");
  document.body.append(container);
  let root: Root | null = null;
  await act(async () => {
    root = createRoot(container);
    root.render(node);
  });
  return {
    container,
    rerender: (next) => act(async () => root?.render(next)),
    unmount: async () => {
      await act(async () => root?.unmount());
      container.remove();
    },
  };
}

/** Dispatches a key on an element (the window receives it too) inside act. */
export async function press(target: EventTarget, key: string, init: KeyboardEventInit = {}): Promise<KeyboardEvent> {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  await act(async () => {
    target.dispatchEvent(event);
  });
  return event;
}

/** Lets pending promises settle inside act. */
export const flush_effects = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

/** A click that ends `count` quick clicks, as the second click of a double click does with 2, inside act. */
export async function click_of(target: EventTarget, count: number): Promise<void> {
  await act(async () => {
    target.dispatchEvent(new MouseEvent("click", { detail: count, bubbles: true, cancelable: true }));
  });
}
