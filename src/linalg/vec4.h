// Four doubles as one value: arithmetic on it compiles to one AVX instruction
// or two SSE2 instructions, whichever instruction set the function is built
// for. The unaligned twin loads from and stores to any double address.
#pragma once

#define ELSA_INLINE [[gnu::always_inline]] inline

namespace elsa::band::vec {

typedef double v4 __attribute__((vector_size(32)));
typedef double v4u __attribute__((vector_size(32), aligned(8), may_alias));

ELSA_INLINE const v4u& load4(const double* p) { return *reinterpret_cast<const v4u*>(p); }
ELSA_INLINE v4u& ref4(double* p) { return *reinterpret_cast<v4u*>(p); }

}  // namespace elsa::band::vec
