// The map's toolbar: zooming, fitting, centring the selection and exporting.
import { type Dispatch, type SetStateAction, useState } from "react";
import { Icon } from "../ui/Icon";
import type { MapFormat } from "./export/export_content";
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
        <button type="button" className="tool" aria-label={en ? "Zoom out" : "缩小"} onClick={() => setZoom(zoom_out)}>
          −
        </button>
        <button type="button" className="map-percent" title={en ? "Fit map" : "适合窗口"} onClick={fit}>
          {Math.round(zoom * 100)}%
        </button>
        <button type="button" className="tool" aria-label={en ? "Zoom in" : "放大"} onClick={() => setZoom(zoom_in)}>
          ＋
        </button>
        <button type="button" className="tool" title={en ? "Center selection" : "定位选中节点"} aria-label={en ? "Center selection" : "定位选中节点"} onClick={centre}>
          <Icon name="focus" />
        </button>
      </div>
      <div className="map-export">
        <select aria-label={en ? "Map export format" : "导图导出格式"} value={format} onChange={(event) => setFormat(event.target.value as MapFormat)}>
          {FORMATS.map(([value, shown]) => (
            <option key={value} value={value}>
              {shown}
            </option>
          ))}
        </select>
        <button type="button" disabled={!exportable} onClick={() => export_map(format)}>
          <Icon name="export" />
          {en ? "Export map" : "导出导图"}
        </button>
      </div>
    </div>
  );
}
