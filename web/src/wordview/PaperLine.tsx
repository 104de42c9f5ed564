// One laid-out line of a sheet. Drawn once per batch: the line records of a
// batch keep their identity, so the memo holds until the next batch.
import type { PageLine, Run } from "../client/records";
import { type CSSProperties, type ReactNode, memo } from "react";
import type { Align } from "../client/prefs";
import { LINE_CLASS } from "./dom_position";
import { justify_units } from "./justify";

const NO_BREAK_SPACE = "\u00a0";

export interface PaperLineProps {
  line: PageLine;
  sizes: readonly number[];
  /** The page default's alignment, for rows whose own is not set. */
  align: Align;
  /** Lifts the line by the top margin in continuous display. */
  lift: number;
}

function weight_of(level: number): number {
  if (level === 7) return 700;
  return level >= 1 ? 600 : 400;
}

function run_style(run: Run): CSSProperties {
  return {
    fontSize: typeof run.size === "number" ? `${run.size}px` : undefined,
    fontWeight: run.bold ? 700 : undefined,
    fontStyle: run.italic ? "italic" : undefined,
  };
}

/** The text of from..to, as one span per run that overlaps it when the line has runs. */
function pieces(line: PageLine, from: number, to: number): ReactNode {
  if (line.runs.length === 0) return line.text.slice(from, to);
  return line.runs
    .filter((run) => run.start < to && run.end > from)
    .map((run) => (
      <span key={run.start} style={run_style(run)}>
        {line.text.slice(Math.max(run.start, from), Math.min(run.end, to))}
      </span>
    ));
}

function content_of(line: PageLine, justified: boolean): ReactNode {
  if (line.rule) return <span className="paper-rule" role="separator" />;
  if (line.text === "") return NO_BREAK_SPACE;
  if (!justified) return pieces(line, 0, line.text.length);
  return justify_units(line.text).map((unit) => (
    <span key={unit.at} className="paper-unit">
      {pieces(line, unit.at, unit.at + unit.text.length)}
    </span>
  ));
}

export const PaperLine = memo(function PaperLine({ line, sizes, align, lift }: PaperLineProps) {
  const { layout } = line;
  const own = layout.align ?? align ?? "left";
  const justified = own === "justify" && !line.last;
  const style: CSSProperties = {
    top: `${line.top - lift}px`,
    left: `${layout.margin + (line.first ? layout.indent : 0)}px`,
    right: `${layout.margin}px`,
    textAlign: own === "justify" ? "left" : own,
    fontSize: `${sizes[line.level] ?? sizes[0]}px`,
    lineHeight: `${layout.height}px`,
    height: `${layout.height}px`,
    fontWeight: weight_of(line.level),
  };
  return (
    <div
      className={justified ? `${LINE_CLASS} justified` : LINE_CLASS}
      data-from={line.from}
      data-runs={line.runs.length > 0 ? JSON.stringify(line.runs) : undefined}
      data-units={line.text.length}
      data-align={own}
      data-level={line.level}
      data-first={line.first}
      data-last={line.last}
      style={style}
    >
      {content_of(line, justified)}
    </div>
  );
});
