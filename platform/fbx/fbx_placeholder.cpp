// Replaced by the FBX reader.
