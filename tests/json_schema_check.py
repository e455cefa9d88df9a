#!/usr/bin/env python3
"""Validates JSON documents against a JSON schema, offline: json_schema_check.py SCHEMA FILE...

Prints each document that fails with the first reason, and exits 1 if any failed."""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = 0
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as document_file:
            document = json.load(document_file)
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if error is not None:
            print(f"{name}: {error.message} at {list(error.absolute_path)}")
            failed += 1
    print(f"{len(sys.argv) - 2 - failed} of {len(sys.argv) - 2} documents valid")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
