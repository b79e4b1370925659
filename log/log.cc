// log.cc — (being written)
