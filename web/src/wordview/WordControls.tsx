// The footer of the preview: the display, paging and zoom.
import { Icon } from "../ui/Icon";
import type { WordPreviewModel } from "./preview_model";
import { ZOOM_MAX, ZOOM_MIN, zoom_percent } from "./sheet_math";
import { text_of } from "./wordview_texts";
import type { Display } from "./word_records";

const DISPLAYS: readonly Display[] = ["paged", "continuous"];

function ZoomSelect({ model, en }: { model: WordPreviewModel; en: boolean }) {
  const manual = typeof model.zoom === "number";
  const choose = (value: string) => {
    if (value === "actual") model.set_zoom(1);
    else if (value === "width" || value === "page") model.set_zoom(value);
  };
  return (
    <select aria-label={text_of("zoomSetting", en)} value={manual ? "manual" : String(model.zoom)} onChange={(event) => choose(event.target.value)}>
      {manual && (
        <option value="manual" hidden>
          {text_of("manual", en)}
        </option>
      )}
      <option value="width">{text_of("width", en)}</option>
      <option value="page">{text_of("page", en)}</option>
      <option value="actual">{text_of("actual", en)}</option>
    </select>
  );
}

export function WordControls({ model, en }: { model: WordPreviewModel; en: boolean }) {
  const { ready, sheets } = model;
  const page = model.page;
  const working = ready && model.error === "";
  const scale = sheets.scale;
  return (
    <footer className="word-controls" aria-label={text_of("controls", en)}>
      <div className="page-display" role="group" aria-label={text_of("display", en)}>
        {DISPLAYS.map((display) => (
          <button key={display} type="button" data-display={display} aria-pressed={model.display === display} onClick={() => model.set_display(display)}>
            {text_of(display, en)}
          </button>
        ))}
      </div>
      <div className="page-nav">
        <button
          type="button"
          className="page-edit"
          data-edit-source=""
          aria-label={text_of("edit", en)}
          title={text_of("edit", en)}
          disabled={!working}
          onClick={model.edit_here}
        >
          <Icon name="write" />
        </button>
        <button
          type="button"
          data-page-action="prev"
          aria-label={text_of("previous", en)}
          disabled={!ready || page <= 0}
          onClick={() => model.go_to_page(page - 1)}
        >
          ‹
        </button>
        <input
          type="text"
          inputMode="numeric"
          aria-label={text_of("field", en)}
          value={model.field}
          onFocus={(event) => event.currentTarget.select()}
          onChange={(event) => model.type_field(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") event.currentTarget.blur();
          }}
          onBlur={model.commit_field}
        />
        <span className="page-total">/ {sheets.count}</span>
        <button
          type="button"
          data-page-action="next"
          aria-label={text_of("next", en)}
          disabled={!ready || page >= sheets.count - 1}
          onClick={() => model.go_to_page(page + 1)}
        >
          ›
        </button>
      </div>
      <div className="page-zoom">
        <button type="button" data-zoom="out" aria-label={text_of("zoomOut", en)} disabled={scale <= ZOOM_MIN} onClick={() => model.step_zoom(-1)}>
          −
        </button>
        <output aria-label={text_of("zoomShown", en)}>{zoom_percent(scale)}</output>
        <button type="button" data-zoom="in" aria-label={text_of("zoomIn", en)} disabled={scale >= ZOOM_MAX} onClick={() => model.step_zoom(1)}>
          ＋
        </button>
        <ZoomSelect model={model} en={en} />
      </div>
    </footer>
  );
}
