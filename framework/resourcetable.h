#pragma once

// The numbered table of resource paths and fixed web addresses. Unassigned entries are null.
extern const char *const ResourceTable[];
constexpr int ResourceTableSize = 16;
