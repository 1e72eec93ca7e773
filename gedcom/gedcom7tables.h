#pragma once

// The standard's own tables of GEDCOM 7.0 structures as it publishes them (tables7/, with their LICENSE
// and NOTICE), tab-separated, a header line first, the common prefix of its URIs left out.
extern const char* const Substructures7;
extern const char* const Cardinalities7;
extern const char* const Payloads7;
extern const char* const Enumerations7;
extern const char* const EnumerationSets7;
