// Whether a test or a test tool runs under Wine, for the few places where Wine
// and Windows answer differently.
#pragma once

// True under Wine, whose ntdll exports its version; Windows' ntdll does not.
bool UnderWine();
