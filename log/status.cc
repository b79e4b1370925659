// status.cc — (being written)
