void dummy();
