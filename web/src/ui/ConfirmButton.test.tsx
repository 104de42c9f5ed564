// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { click_of, render } from "../testing/render";
import { ConfirmButton } from "./ConfirmButton";

describe("ConfirmButton", () => {
  it.each([
    [0, true],
    [1, true],
    [2, false],
    [3, false],
  ])("a click ending %i quick clicks confirms and submits: %s", async (count, confirms) => {
    const confirm = vi.fn();
    const submit = vi.fn((event: { preventDefault: () => void }) => event.preventDefault());
    const shown = await render(
      <form onSubmit={submit}>
        <ConfirmButton onClick={confirm}>确认删除</ConfirmButton>
        <ConfirmButton type="submit">确认</ConfirmButton>
      </form>,
    );
    const [button, submitter] = shown.container.querySelectorAll("button");
    await click_of(button, count);
    await click_of(submitter, count);
    expect([confirm.mock.calls.length, submit.mock.calls.length]).toEqual(confirms ? [1, 1] : [0, 0]);
    await shown.unmount();
  });
});
