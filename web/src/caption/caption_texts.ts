// The caption bar's words, in Chinese and English.
import type { TextPair } from "../client/language";

export const CAPTION_TEXTS = {
  menubar: ["主菜单", "Main menu"],
  minimize: ["最小化", "Minimize"],
  maximize: ["最大化", "Maximize"],
  restore: ["还原", "Restore"],
  close: ["关闭", "Close"],
} satisfies Record<string, TextPair>;

/** The menus' names, by the id of the native submenu each pops up. */
export const MENU_TEXTS = {
  brand: ["Penwick", "Penwick"],
  file: ["文件", "File"],
  edit: ["编辑", "Edit"],
  view: ["显示", "View"],
  help: ["帮助", "Help"],
} satisfies Record<string, TextPair>;
