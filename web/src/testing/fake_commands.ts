import type { CallCommand } from "../client/commands";

export interface Call {
  name: string;
  args: Record<string, unknown>;
  time: number;
}

type Answer = (args: Record<string, unknown>) => unknown;

/**
 * A command client that records every call and answers from per-command
 * handlers; a handler that throws fails the call with that error. `hold`
 * keeps the next call of a command open until the test releases it.
 */
export class FakeCommands {
  readonly calls: Call[] = [];
  private readonly answers = new Map<string, Answer>();
  private readonly held = new Map<string, ((answer: () => unknown) => void)[]>();
  private readonly holding = new Set<string>();

  // Loosely typed on purpose: a test answers only the fields the code under test reads.
  readonly call = ((name: string, args: Record<string, unknown>): Promise<unknown> => {
    this.calls.push({ name, args: structuredClone(args), time: Date.now() });
    if (this.holding.delete(name)) {
      return new Promise((resolve, reject) => {
        const waiting = this.held.get(name) ?? [];
        waiting.push((answer) => {
          try {
            resolve(answer());
          } catch (error) {
            reject(error);
          }
        });
        this.held.set(name, waiting);
      });
    }
    try {
      return Promise.resolve(this.answer(name, args));
    } catch (error) {
      return Promise.reject(error);
    }
  }) as CallCommand;

  on(name: string, answer: Answer): this {
    this.answers.set(name, answer);
    return this;
  }

  fail(name: string, text: string): this {
    return this.on(name, () => {
      throw new Error(text);
    });
  }

  hold(name: string): void {
    this.holding.add(name);
  }

  /** Answers the oldest held call of `name` with what `answer` gives or throws. */
  release(name: string, answer: () => unknown): void {
    const waiting = this.held.get(name)?.shift();
    if (!waiting) throw new Error(`no held call of ${name}`);
    waiting(answer);
  }

  named(name: string): Record<string, unknown>[] {
    return this.calls.filter((call) => call.name === name).map((call) => call.args);
  }

  private answer(name: string, args: Record<string, unknown>): unknown {
    const answer = this.answers.get(name);
    if (!answer) throw new Error(`Command ${name} not found`);
    return answer(args);
  }
}
