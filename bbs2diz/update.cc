// update.cc — (being written)
