// The image-processing manager.
