// The search pane's words, in Chinese and English.
import { type TextPair, text } from "../client/language";

export const SEARCH_TEXTS = {
  find: ["文内查找", "Find in manuscript"],
  search: ["全书查找", "Search manuscripts"],
  close: ["关闭查找", "Close search"],
  field: ["搜索文字", "Search text"],
  placeholder: ["搜索正文或人名", "Search text or a name"],
  scope: ["范围", "Scope"],
  scopeField: ["搜索范围", "Search scope"],
  root: ["整部作品", "Entire library"],
  folder: ["当前文件夹", "Current folder"],
  doc: ["当前文稿", "Current manuscript"],
  refreshResults: ["刷新结果", "Refresh results"],
  refresh: ["刷新", "Refresh"],
  results: ["搜索结果", "Search results"],
  loadingMore: ["读取中…", "Loading…"],
  more: ["更多结果", "More results"],
  searching: ["正在检索…", "Searching…"],
  prompt: ["输入文字开始查找", "Enter text to search"],
  none: ["没有找到匹配的正文", "No matches"],
} satisfies Record<string, TextPair>;

export const match_count = (total: number, en: boolean): string => text([`共 ${total} 处`, `${total} matches`], en);
