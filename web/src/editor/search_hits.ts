/** Start positions of the occurrences of `mark` in `text`, left to right, without overlaps, exact case. */
export function search_hits(text: string, mark: string): number[] {
  const hits: number[] = [];
  if (!mark) return hits;
  for (let at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + mark.length)) hits.push(at);
  return hits;
}
