// What the export worker makes: the text of one exported map file.
import { failure_text } from "../../client/commands";
import type { MapFormat } from "../../client/records";
import type { OutlineNode } from "../../outline/outline_node";
import { map_freemind, map_opml } from "./outline_xml";
import { map_svg } from "./svg";

export interface ExportRequest {
  root: OutlineNode;
  format: MapFormat;
}

export type ExportAnswer = { ok: true; content: string } | { ok: false; message: string };

const WRITERS: Record<MapFormat, (root: OutlineNode) => string> = { svg: map_svg, opml: map_opml, mm: map_freemind };

export function export_map_content(root: OutlineNode, format: MapFormat): ExportAnswer {
  try {
    const write = WRITERS[format];
    if (!write) throw new Error(`unknown map format: ${String(format)}`);
    return { ok: true, content: write(root) };
  } catch (failure) {
    return { ok: false, message: failure_text(failure) };
  }
}
