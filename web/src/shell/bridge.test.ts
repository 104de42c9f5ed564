// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { DRAG_REGION_ATTRIBUTE, install_bridge, invoke, listen } from "./bridge";

function reply(kind: string | null, body: BodyInit, status = 200, statusText = "OK"): Response {
  const headers = new Headers(kind ? { "X-Penwick-Reply": kind } : {});
  return new Response(body, { status, statusText, headers });
}

const fetch_mock = vi.fn<(input: string, init: RequestInit) => Promise<Response>>();

beforeAll(() => {
  vi.stubGlobal("fetch", fetch_mock);
  install_bridge(window);
});

afterEach(() => {
  fetch_mock.mockReset();
  document.body.replaceChildren();
});

describe("commands", () => {
  it("posts the named arguments with the header and reads a JSON answer", async () => {
    fetch_mock.mockResolvedValue(reply("json", '{"roots":[]}'));
    await expect(invoke("workspace", {})).resolves.toEqual({ roots: [] });
    const [path, init] = fetch_mock.mock.calls[0];
    expect([path, init.method, init.body]).toEqual(["/__ipc/workspace", "POST", "{}"]);
    expect(init.headers).toMatchObject({ "X-Penwick-IPC": "1" });
  });

  it("gives raw-bytes answers as bytes", async () => {
    fetch_mock.mockResolvedValue(reply("bytes", new Uint8Array([0, 255, 10])));
    const answer = await invoke("read_document", { at: { root: "managed", rel: "a.md" } });
    expect([...(answer as Uint8Array)]).toEqual([0, 255, 10]);
  });

  it("fails with the command's error text unchanged", async () => {
    fetch_mock.mockResolvedValue(reply("error", "文稿需要采用 UTF-8 编码，请转换后重试"));
    await expect(invoke("read_document", {})).rejects.toThrow(/^文稿需要采用 UTF-8 编码，请转换后重试$/);
  });

  it("fails with the status text when the answer is not the shell's", async () => {
    fetch_mock.mockResolvedValue(reply(null, "", 403, "Forbidden"));
    await expect(invoke("workspace", {})).rejects.toThrow("Forbidden");
    fetch_mock.mockResolvedValue(reply("json", "null", 500, "Internal Server Error"));
    await expect(invoke("workspace", {})).rejects.toThrow("Internal Server Error");
  });
});

describe("events", () => {
  it("delivers emitted events to their listeners until they unlisten, and drops the others", () => {
    const seen: unknown[] = [];
    const unlisten = listen("writer-menu", (payload) => seen.push(payload));
    const emit = (window as unknown as { __penwickEmit: (name: string, payload: unknown) => void }).__penwickEmit;
    emit("writer-menu", "new");
    unlisten();
    emit("writer-menu", "quit");
    expect(seen).toEqual(["new"]);
    expect(fetch_mock).not.toHaveBeenCalled();
  });

  it("closes the window on a quit or close that reaches a page with no handler for it yet", () => {
    fetch_mock.mockResolvedValue(reply("json", "null"));
    const emit = (window as unknown as { __penwickEmit: (name: string, payload: unknown) => void }).__penwickEmit;
    emit("writer-quit", null);
    emit("window:close-requested", null);
    const unlisten = listen("writer-quit", () => undefined);
    emit("writer-quit", null);
    unlisten();
    const closes = fetch_mock.mock.calls.map(([path, init]) => [path, init.body]);
    expect(closes).toEqual([
      ["/__ipc/window_action", '{"action":"close"}'],
      ["/__ipc/window_action", '{"action":"close"}'],
    ]);
  });
});

describe("the drag region", () => {
  function region(): { area: HTMLElement; button: HTMLButtonElement } {
    const area = document.createElement("div");
    area.setAttribute(DRAG_REGION_ATTRIBUTE, "");
    const button = document.createElement("button");
    area.append(button);
    document.body.append(area);
    return { area, button };
  }
  const operations = () => fetch_mock.mock.calls.map(([path]) => path);

  const mouse = (target: EventTarget, type: string, init: MouseEventInit) => target.dispatchEvent(new MouseEvent(type, { bubbles: true, ...init }));

  it("starts a native drag once the held pointer moves, and maximizes on a double click", () => {
    fetch_mock.mockResolvedValue(reply("json", "null"));
    const { area } = region();
    mouse(area, "mousedown", { button: 0, screenX: 100, screenY: 10 });
    mouse(area, "mousemove", { buttons: 1, screenX: 102, screenY: 11 });
    expect(operations()).toEqual([]);
    mouse(area, "mousemove", { buttons: 1, screenX: 105, screenY: 12 });
    mouse(area, "mousemove", { buttons: 1, screenX: 120, screenY: 12 });
    mouse(area, "mousedown", { button: 2 });
    mouse(area, "mousemove", { buttons: 2, screenX: 300 });
    mouse(area, "dblclick", {});
    expect(operations()).toEqual(["/__window/start_dragging", "/__window/toggle_maximize"]);
  });

  it("leaves a press released without moving alone", () => {
    const { area } = region();
    mouse(area, "mousedown", { button: 0, screenX: 100 });
    mouse(area, "mouseup", { button: 0, screenX: 100 });
    mouse(area, "mousemove", { buttons: 1, screenX: 200 });
    expect(operations()).toEqual([]);
  });

  it("leaves presses on a button inside the region and outside it alone", () => {
    const { button } = region();
    mouse(button, "mousedown", { button: 0 });
    mouse(button, "mousemove", { buttons: 1, screenX: 50 });
    mouse(document.body, "mousedown", { button: 0 });
    mouse(document.body, "mousemove", { buttons: 1, screenX: 50 });
    expect(operations()).toEqual([]);
  });
});
