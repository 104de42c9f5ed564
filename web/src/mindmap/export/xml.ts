// Writing XML text for the exported maps.

export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

// Characters XML 1.0 does not allow, unpaired surrogates among them; tab and
// line ends stay.
const NOT_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
// Most texts need no change at all; one plain test spares them both replacements.
const NEEDS_WORK = /[&<>"'\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/;
const ENTITIES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };

/** Text made safe for XML content and attribute values. */
export function xml_escape(text: string): string {
  if (!NEEDS_WORK.test(text)) return text;
  return text.replace(NOT_XML, "").replace(/[&<>"']/g, (character) => ENTITIES[character]);
}

/**
 * An element holding `text`, escaped; without content it ends with "/>".
 * `attributes` is written as given: each one a blank, the name and its quoted, escaped value.
 */
export function text_element(name: string, attributes: string, text: string): string {
  const content = xml_escape(text);
  return content === "" ? `<${name}${attributes}/>` : `<${name}${attributes}>${content}</${name}>`;
}
