// Placeholder translation unit for a subsystem library that has only headers so far.
