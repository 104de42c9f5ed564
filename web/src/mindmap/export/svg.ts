// The map as an SVG picture: every branch unfolded, drawn as the view draws it.
import type { OutlineNode } from "../../outline/outline_node";
import { CORNER_RADIUS, edge_path, FIRST_BASELINE, type LaidOutNode, layout_map, LINE_HEIGHT, shortest_number as n, TEXT_INSET } from "../layout";
import { text_element, XML_DECLARATION } from "./xml";

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";
const DARK = "#292929";
const LIGHT = "#fff";
const FONT = 'font-family="PingFang SC,Microsoft YaHei,sans-serif" font-size="14"';

function box_parts(parts: string[], box: LaidOutNode, is_root: boolean): void {
  const fill = is_root ? DARK : LIGHT;
  const ink = is_root ? LIGHT : DARK;
  parts.push(`<rect x="${n(box.x)}" y="${n(box.y)}" width="${n(box.w)}" height="${n(box.h)}" rx="${CORNER_RADIUS}" fill="${fill}" stroke="#d3d3d3"/>`);
  const x = n(box.x + TEXT_INSET);
  box.lines.forEach((line, index) => {
    parts.push(text_element("text", ` x="${x}" y="${n(box.y + FIRST_BASELINE + LINE_HEIGHT * index)}" ${FONT} fill="${ink}"`, line));
  });
}

export function map_svg(root: OutlineNode): string {
  const layout = layout_map(root);
  const width = n(layout.width);
  const height = n(layout.height);
  const parts = [
    `${XML_DECLARATION}\n`,
    `<svg xmlns="${SVG_NAMESPACE}" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
      text_element("title", "", root.label) +
      '<rect width="100%" height="100%" fill="#fafafa"/>',
  ];
  const boxes = new Map<string, LaidOutNode>();
  for (const box of layout.nodes) {
    boxes.set(box.node.id, box);
    if (box.parent !== null) parts.push(`<path d="${edge_path(boxes.get(box.parent)!, box)}" fill="none" stroke="#a0a0a0" stroke-width="1.4"/>`);
  }
  layout.nodes.forEach((box, index) => box_parts(parts, box, index === 0));
  parts.push("</svg>");
  return parts.join("\n");
}
