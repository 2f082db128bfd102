#pragma once

// The maker's name and web addresses, shared by the texts, the resource table, start-up and
// the plug-in descriptors. String-literal macros so that tables can splice them at compile time.
#define QUILLORA_MAKER_NAME "Vostrand LLC"
#define QUILLORA_MAKER_DOMAIN "vostrand.example"
#define QUILLORA_MAKER_WEB_ADDRESS "https://www." QUILLORA_MAKER_DOMAIN
// Maker's name followed by its web address in angle brackets, as plug-in descriptors show it.
#define QUILLORA_MAKER_AUTHOR QUILLORA_MAKER_NAME " <" QUILLORA_MAKER_WEB_ADDRESS ">"
