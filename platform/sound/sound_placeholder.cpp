// Replaced by the sound library stand-in.
