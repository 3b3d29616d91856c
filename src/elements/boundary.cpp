// Placeholder until the element is built.
#include "elements/framework.h"
#include "elements/types.h"

namespace elsa {

void boundary(Job& job) { deck_error(job, "ELEMENT TYPE NOT AVAILABLE YET"); }

}  // namespace elsa
