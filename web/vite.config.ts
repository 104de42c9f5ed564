import { defineConfig } from "vitest/config";

// The shell embeds dist/ as it stands, so chunk and file names are part of
// its contract: one chunk for React, one for the Lezer grammars, the page
// script, its style sheet and the module worker, each with an 8-character hash.
const interfaceModules = /[\\/]node_modules[\\/](react|react-dom|scheduler)[\\/]/;
const parserModules = /[\\/]node_modules[\\/]@lezer[\\/]/;

export default defineConfig({
  base: "/",
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        manualChunks(id) {
          if (interfaceModules.test(id)) return "interface";
          if (parserModules.test(id)) return "parsers";
          return undefined;
        },
      },
    },
  },
  worker: {
    format: "es",
    rollupOptions: {
      output: { entryFileNames: "assets/[name]-[hash].js" },
    },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    setupFiles: ["src/testing/dom_setup.ts"],
    // The suite also runs beside the native tests on a two-core machine;
    // the random-edit comparisons take seconds there.
    testTimeout: 60_000,
  },
});
