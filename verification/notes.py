"""Hand-written text of the verification manual: sources, set-up and the explanations."""

SOURCES = []
NOTES = {}
