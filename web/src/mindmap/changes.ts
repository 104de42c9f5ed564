// The user's adjustments of one mind map. Its maps keep insertion order: the
// order in which parent moves and added branches apply decides the result.
import type { ChangesRecord } from "../client/records";

export interface Changes {
  labels: Map<string, string>;
  parents: Map<string, string>;
  order: Map<string, string[]>;
  added: Map<string, string>;
  hidden: string[];
}

export function empty_changes(): Changes {
  return { labels: new Map(), parents: new Map(), order: new Map(), added: new Map(), hidden: [] };
}

/**
 * Keys keep the order of the JSON text they were parsed from (node ids are
 * never integer-like, the only keys an object reorders).
 */
export function changes_from_record(record: ChangesRecord): Changes {
  return {
    labels: new Map(Object.entries(record.labels)),
    parents: new Map(Object.entries(record.parents)),
    order: new Map(Object.entries(record.order)),
    added: new Map(Object.entries(record.added)),
    hidden: record.hidden ?? [],
  };
}

export function changes_record(changes: Changes): ChangesRecord {
  return {
    labels: Object.fromEntries(changes.labels),
    parents: Object.fromEntries(changes.parents),
    order: Object.fromEntries(changes.order),
    added: Object.fromEntries(changes.added),
    hidden: changes.hidden,
  };
}
