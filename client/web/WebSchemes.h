#pragma once

namespace vela {

// The install address scheme "nubo" must be known to the web engine before the application
// object exists; only then does a page's "NUBO:…" navigation reach the navigation filter.
void RegisterWebSchemes();

} // namespace vela
