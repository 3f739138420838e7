// Macro expansion and the conditional forms.
#pragma once

namespace norva {

void Expand(const char* line);

} // namespace norva
