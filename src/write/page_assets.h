// page_assets: the page's markup with its style and script built in
// (generated from src/page/ by cmake/embed_page.cmake), split where the
// graph's data goes.
#pragma once

#include <string_view>

extern const std::string_view kPageHead;  // everything before the data
extern const std::string_view kPageTail;  // everything after it
