/** Adds the element that `html` describes to the page's body and returns it. */
export function page_element(html: string): HTMLElement {
  const made = document.createElement("div");
  made.innerHTML = html;
  const first = made.firstElementChild as HTMLElement;
  document.body.append(first);
  return first;
}
