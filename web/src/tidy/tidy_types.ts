// The messages of the tidy worker.

export type TidyMode = "corner" | "curly" | "blank" | "renumber";

export interface TidyRequest {
  source: string;
  mode: TidyMode;
  start: number;
}

export interface TidyEdit {
  from: number;
  to: number;
  insert: string;
}

export interface TidySample {
  line: number;
  before: string;
  after: string;
}

export interface TidyResult {
  edits: TidyEdit[];
  sample: TidySample | null;
  nextNumber: number;
}
