// State of the dynamic analyses (forced response, response spectrum,
// step-by-step integration) shared between their phases. The step-by-step
// control card itself is read by the assembly (StepControl in the run state).
#pragma once

namespace elsa {

struct DynamicsState {
    // Filled by the dynamic analyses as they are built.
};

}  // namespace elsa
