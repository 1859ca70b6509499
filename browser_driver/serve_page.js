// Serves a folder holding the web page on a free port of 127.0.0.1 until Ctrl-C, and prints the
// page's address for a browser of the user's own:
//   node serve_page.js FOLDER
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { servePage } = require('./page_server.js');

const pageName = 'Tessaravine_Colors.html';

async function main() {
  const [folder] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, pageName))) {
    console.error(`serve_page: name a folder holding ${pageName}`);
    process.exit(2);
  }
  const server = await servePage(folder);
  console.log(`Serving the page at ${server.address(pageName)} (Ctrl-C stops)`);
}

main().catch((error) => {
  console.error(`serve_page: ${error.message}`);
  process.exit(1);
});
