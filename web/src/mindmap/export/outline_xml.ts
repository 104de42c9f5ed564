// The map as nested outline elements: OPML 2.0 and FreeMind hold only labels
// and nesting, with no white space between elements.
import type { OutlineNode } from "../../outline/outline_node";
import { text_element, XML_DECLARATION, xml_escape } from "./xml";

const HTML_ENTITIES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;" };

/**
 * An OPML outline's text is HTML to its readers, so a label's "<", ">" and
 * "&" are escaped as HTML first and then the whole as XML: "<" is written
 * "&amp;lt;". Otherwise `<package_name>` would read as a tag and vanish.
 */
function opml_outline_text(label: string): string {
  return xml_escape(label.replace(/[&<>]/g, (character) => HTML_ENTITIES[character]));
}

/**
 * Every node as `tag` with its label in `attribute`, written by `escape`,
 * always with an end tag; an explicit stack keeps deep trees safe.
 */
function nested_elements(root: OutlineNode, tag: string, attribute: string, escape: (label: string) => string): string {
  const parts: string[] = [];
  const end_tag = `</${tag}>`;
  const stack: (OutlineNode | null)[] = [root];
  while (stack.length > 0) {
    const node = stack.pop();
    if (!node) {
      parts.push(end_tag);
      continue;
    }
    parts.push(`<${tag} ${attribute}="${escape(node.label)}">`);
    stack.push(null);
    for (let index = node.children.length - 1; index >= 0; index -= 1) stack.push(node.children[index]);
  }
  return parts.join("");
}

export function map_opml(root: OutlineNode): string {
  // The head's title is plain text.
  const head = `<head>${text_element("title", "", root.label)}</head>`;
  return `${XML_DECLARATION}\n<opml version="2.0">${head}<body>${nested_elements(root, "outline", "text", opml_outline_text)}</body></opml>`;
}

export function map_freemind(root: OutlineNode): string {
  return `${XML_DECLARATION}\n<map version="1.0.1">${nested_elements(root, "node", "TEXT", xml_escape)}</map>`;
}
