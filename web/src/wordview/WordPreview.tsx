// The preview on screen: the scrolling stage with the desk of sheets, and the
// footer. The model decides; this file connects it to the page's events.
import { type KeyboardEvent, type MouseEvent, type PointerEvent, useEffect, useLayoutEffect, useRef, useSyncExternalStore } from "react";
import type { Align } from "../client/prefs";
import { PaperLine } from "./PaperLine";
import { WordControls } from "./WordControls";
import { clicked_position, line_at, selects_in, stage_selection } from "./page_selection";
import type { WordPreviewModel } from "./preview_model";
import { PAGE_GAP, batch_of, desk_height } from "./sheet_math";
import { sheet_label, text_of } from "./wordview_texts";

interface Props {
  model: WordPreviewModel;
  en: boolean;
}

function Sheets({ model, en, desk_width }: Props & { desk_width: number }) {
  const { sheets, paper, prepared, pages } = model;
  const { first, size } = batch_of(sheets, model.page, model.stage.height);
  const continuous = model.display === "continuous";
  const geometry = prepared?.answer.geometry;
  const align: Align = model.style.align ?? "left";
  const frames = [];
  for (let page = first; page < first + size; page++) {
    const height = sheets.page_height(page);
    const lines = model.ready && pages ? pages.pages[page - pages.first] : undefined;
    frames.push(
      <div
        key={page}
        className="paper-frame"
        data-page={page + 1}
        style={{ top: PAGE_GAP + sheets.top(page), left: (desk_width - sheets.width) / 2, width: sheets.width, height }}
      >
        <div
          className="word-paper"
          data-align={align}
          title={text_of("sheetTip", en)}
          aria-label={sheet_label(page + 1, en)}
          style={{ width: paper.width, height: continuous ? height / sheets.scale : paper.height, transform: `scale(${sheets.scale})` }}
        >
          {geometry &&
            lines?.map((line, index) => (
              <PaperLine key={index} line={line} sizes={geometry.sizes} align={align} lift={continuous ? geometry.marginY : 0} />
            ))}
        </div>
      </div>,
    );
  }
  return <>{frames}</>;
}

function StageContent({ model, en }: Props) {
  if (model.error !== "") {
    return (
      <div className="word-message" role="alert">
        {text_of("failed", en)} {model.error}{" "}
        <button type="button" onClick={model.retry}>
          {text_of("retry", en)}
        </button>
      </div>
    );
  }
  if (!model.prepared) {
    return (
      <div className="word-message" role="status">
        {text_of("laying", en)}
      </div>
    );
  }
  const { sheets, stage } = model;
  const width = Math.max(stage.width, sheets.width + 2 * PAGE_GAP);
  return (
    <div className="word-desk" style={{ width, height: desk_height(sheets, stage.height), ["--sheet-width" as string]: `${sheets.width}px` }}>
      <Sheets model={model} en={en} desk_width={width} />
    </div>
  );
}

export function WordPreview({ model, en }: Props) {
  const stage = useRef<HTMLDivElement>(null);
  useSyncExternalStore(model.subscribe, () => model.version);

  useEffect(() => {
    const element = stage.current;
    if (!element) return;
    const measure = () => model.set_stage(element.clientWidth, element.clientHeight);
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    measure();
    model.open(stage_selection(element));
    model.forget_range();
    const document = element.ownerDocument;
    document.addEventListener("selectionchange", model.take_selection);
    return () => {
      document.removeEventListener("selectionchange", model.take_selection);
      observer.disconnect();
      model.close();
    };
  }, [model]);

  // After every drawing, so the desk already has its new size.
  useLayoutEffect(() => {
    const offset = model.take_scroll();
    if (offset !== null && stage.current) stage.current.scrollTop = offset;
  });

  const on_key = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter") model.edit_here();
    else if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      event.preventDefault();
      model.go_to_page(model.page + (event.key === "ArrowRight" ? 1 : -1));
    }
  };
  const on_double_click = (event: MouseEvent) => {
    const line = line_at(event.target);
    if (line) model.edit_line(clicked_position(line));
  };
  const on_pointer_up = (event: PointerEvent) => {
    if (!line_at(event.target) && stage.current && !selects_in(stage.current)) model.release_outside();
  };

  return (
    <section
      className="word-preview"
      aria-label={text_of("preview", en)}
      data-ready={model.ready && !model.busy}
      data-display={model.display}
      aria-busy={model.busy}
    >
      <div
        ref={stage}
        className="word-stage"
        tabIndex={0}
        aria-label={text_of("stage", en)}
        onScroll={(event) => model.on_scroll(event.currentTarget.scrollTop)}
        onKeyDown={on_key}
        onDoubleClick={on_double_click}
        onPointerUp={on_pointer_up}
      >
        <StageContent model={model} en={en} />
      </div>
      <WordControls model={model} en={en} />
    </section>
  );
}
