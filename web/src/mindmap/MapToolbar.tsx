// The map's toolbar: zooming, fitting, centring the selection and exporting.
import type { MapFormat } from "../client/records";
import { type Dispatch, type SetStateAction, useState } from "react";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import { MINDMAP_TEXTS } from "./mindmap_texts";
import { zoom_in, zoom_out } from "./map_view";

const FORMATS: [MapFormat, string][] = [
  ["svg", "SVG"],
  ["opml", "OPML"],
  ["mm", "FreeMind (.mm)"],
];

export interface MapToolbarProps {
  en: boolean;
  zoom: number;
  setZoom: Dispatch<SetStateAction<number>>;
  fit: () => void;
  centre: () => void;
  exportable: boolean;
  export_map: (format: MapFormat) => void;
}

export function MapToolbar({ en, zoom, setZoom, fit, centre, exportable, export_map }: MapToolbarProps) {
  const [format, setFormat] = useState<MapFormat>("svg");
  return (
    <div className="map-toolbar">
      <div className="map-zoom">
        <button type="button" className="tool" aria-label={text(MINDMAP_TEXTS.zoomOut, en)} onClick={() => setZoom(zoom_out)}>
          −
        </button>
        <button type="button" className="map-percent" title={text(MINDMAP_TEXTS.fit, en)} onClick={fit}>
          {Math.round(zoom * 100)}%
        </button>
        <button type="button" className="tool" aria-label={text(MINDMAP_TEXTS.zoomIn, en)} onClick={() => setZoom(zoom_in)}>
          ＋
        </button>
        <button type="button" className="tool" title={text(MINDMAP_TEXTS.centre, en)} aria-label={text(MINDMAP_TEXTS.centre, en)} onClick={centre}>
          <Icon name="focus" />
        </button>
      </div>
      <div className="map-export">
        <select aria-label={text(MINDMAP_TEXTS.format, en)} value={format} onChange={(event) => setFormat(event.target.value as MapFormat)}>
          {FORMATS.map(([value, shown]) => (
            <option key={value} value={value}>
              {shown}
            </option>
          ))}
        </select>
        <button type="button" disabled={!exportable} onClick={() => export_map(format)}>
          <Icon name="export" />
          {text(MINDMAP_TEXTS.export, en)}
        </button>
      </div>
    </div>
  );
}
